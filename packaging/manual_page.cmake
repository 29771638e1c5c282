# kelpalog's manual page from its --help, laid out by help2man, so that the two never differ:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=kelpalog.1 -P manual_page.cmake
# help2man runs the program under a UTF-8 locale, or its Cyrillic examples turn into '?'. It sets
# the examples as one filled paragraph; here each explanation becomes a paragraph of its own and
# its command a line under it (.nf/.fi), as --help shows them: in --help an explanation begins
# with a capital letter and a command does not. The help's sections on larger tasks, which
# help2man leaves as paragraphs among the options, become sections of the page.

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
# A list's items are split at ';', which an example may hold: it stands in as a control byte.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" examples "${examples}")
string(REPLACE "\n" ";" example_lines "${examples}")
set(examples "")
foreach(line IN LISTS example_lines)
  if(line STREQUAL "" OR line STREQUAL ".IP")
    continue()
  elseif(line MATCHES "^[A-Z]")
    string(APPEND examples ".PP\n${line}\n")
  else()
    string(APPEND examples ".RS\n.nf\n${line}\n.fi\n.RE\n")
  endif()
endforeach()

foreach(section IN ITEMS "Reading files" "Reading several files" "Following" "Spreadsheets" "lnav"
                         "Exit status")
  string(FIND "${head}" ".PP\n${section}:\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "--help has no \"${section}:\" paragraph for the page's section")
  endif()
  string(TOUPPER "${section}" title)
  string(REPLACE ".PP\n${section}:\n" ".SH \"${title}\"\n" head "${head}")
endforeach()
string(REPLACE "${semicolon}" ";" examples "${examples}")
file(WRITE ${OUTPUT} "${head}.SH EXAMPLES\n${examples}${tail}")
