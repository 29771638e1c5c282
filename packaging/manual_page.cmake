# kelpalog's manual page from its --help, laid out by help2man, so that the two never differ:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=kelpalog.1 -P manual_page.cmake
# help2man runs the program under a UTF-8 locale, or its Cyrillic examples turn into '?'. It sets
# the examples as one filled paragraph; here they become lines of their own (.nf/.fi), one
# command each, as --help shows them.

execute_process(
  COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8
          "--name=read the mail logs of the Russian edition of Kelpa" ${PROGRAM}
  OUTPUT_VARIABLE page
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()

set(examples_start ".SH EXAMPLES\n.IP\n")
string(FIND "${page}" "${examples_start}" at)
if(at LESS 0)
  message(FATAL_ERROR "help2man made no EXAMPLES paragraph: has --help's \"Examples:\" moved?")
endif()
string(SUBSTRING "${page}" 0 ${at} head)
string(LENGTH "${examples_start}" start_length)
math(EXPR body_at "${at} + ${start_length}")
string(SUBSTRING "${page}" ${body_at} -1 rest)
string(FIND "${rest}" "\n.SH " next_section)
if(next_section LESS 0)
  set(examples "${rest}")
  set(tail "")
else()
  math(EXPR examples_length "${next_section} + 1")
  string(SUBSTRING "${rest}" 0 ${examples_length} examples)
  string(SUBSTRING "${rest}" ${examples_length} -1 tail)
endif()
file(WRITE ${OUTPUT} "${head}.SH EXAMPLES\n.nf\n${examples}.fi\n${tail}")
