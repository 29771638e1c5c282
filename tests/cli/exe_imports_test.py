#!/usr/bin/env python3
"""kelpalog.exe imports only DLLs that every 64-bit Windows has: its C++ runtime, threads and the
decompression and regular-expression libraries are linked in, so the program runs alone.

  exe_imports_test.py KELPALOG_EXE
"""

import sys

import pefile

# Windows' own DLLs, and the API sets that stand for them.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll", "advapi32.dll", "ntdll.dll",
               "ole32.dll", "bcrypt.dll", "ws2_32.dll"}


def main():
    pe = pefile.PE(sys.argv[1], fast_load=True)
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    imported = sorted(entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [dll for dll in imported if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-")]
    print("imports: " + ", ".join(imported))
    if foreign or "kernel32.dll" not in imported:
        print("FAIL: not Windows' own: " + ", ".join(foreign))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
