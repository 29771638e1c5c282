/* Started under Wine once per test run: when it cannot answer 42, the machine cannot run 32-bit
   Windows programs and the Win32 tests are skipped. */
int main(void) {
  return 42;
}
