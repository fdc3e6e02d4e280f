# Says in one line which tests CTest skipped and what would run them, so that a
# skipped test is not taken for a passed one. Reads CTest's JUnit report:
#   cmake -DREPORT=build/test-results.xml -P cmake/SkippedTests.cmake
# A skip's own message names what it lacks; the first of these patterns that it
# matches (ignoring case) gives the package, any other message is shown as it is.
cmake_minimum_required(VERSION 3.25)

set(WHAT_RUNS_THEM
  "fairy.?stockfish" "fairy-stockfish"
  "kivo\\.exe|wine" "wine, with kivo.exe from make windows"
  "xterm|xvfb" "xterm and xvfb"
  "tmux" "tmux"
  "strace" "strace"
  "sanitizer" "a build without sanitizers"
  "root" "running as root"
)

if(NOT EXISTS "${REPORT}")
  return()
endif()
file(READ "${REPORT}" report)
# The report becomes a list of test cases: its own semicolons and brackets would
# split or join the list's items.
string(REPLACE ";" "," report "${report}")
string(REPLACE "[" "(" report "${report}")
string(REPLACE "]" ")" report "${report}")
string(REPLACE "<testcase " ";" cases "${report}")
list(POP_FRONT cases)

set(labels "")
set(skipped 0)
foreach(case IN LISTS cases)
  string(REGEX MATCH "^name=\"([^\"]*)\"" name "${case}")
  set(name "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\\..*" "" suite "${name}")
  string(MAKE_C_IDENTIFIER "${suite}" suite)
  if(NOT DEFINED in_${suite})
    set(in_${suite} 0)
  endif()
  math(EXPR in_${suite} "${in_${suite}} + 1")
  if(NOT case MATCHES "status=\"(notrun|disabled)\"")
    continue()
  endif()
  math(EXPR skipped "${skipped} + 1")

  set(why "no reason given")
  if(case MATCHES "status=\"disabled\"")
    set(why "disabled")
  endif()
  string(FIND "${case}" ": Skipped\n" begin)
  if(begin GREATER -1)
    string(SUBSTRING "${case}" ${begin} -1 why)
    string(FIND "${why}" "\n(  SKIPPED )" end)
    if(end GREATER -1)
      math(EXPR end "${end} - 10")
    endif()
    string(SUBSTRING "${why}" 10 ${end} why)
    string(REGEX REPLACE "[ \t\n]+" " " why "${why}")
    string(REPLACE "&lt," "<" why "${why}")
    string(REPLACE "&gt," ">" why "${why}")
    string(REPLACE "&quot," "\"" why "${why}")
    string(REPLACE "&amp," "&" why "${why}")
    string(STRIP "${why}" why)
  endif()
  string(TOLOWER "${why}" lower)
  set(label "${why}")
  set(table ${WHAT_RUNS_THEM})
  while(table)
    list(POP_FRONT table pattern package)
    if(lower MATCHES "${pattern}")
      set(label "${package}")
      break()
    endif()
  endwhile()

  string(MAKE_C_IDENTIFIER "${label}" key)
  if(NOT key IN_LIST labels)
    list(APPEND labels "${key}")
    set(label_${key} "${label}")
  endif()
  list(APPEND tests_${key} "${suite}=${name}")
endforeach()
if(skipped EQUAL 0)
  return()
endif()

# A suite whose every test was skipped, for one reason, is named once as Suite.*.
set(groups "")
foreach(key IN LISTS labels)
  set(shown "")
  foreach(test IN LISTS tests_${key})
    string(REGEX MATCH "^([^=]*)=(.*)" test "${test}")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(same ${tests_${key}})
    list(FILTER same INCLUDE REGEX "^${suite}=")
    list(LENGTH same same)
    if(in_${suite} GREATER 1 AND same EQUAL in_${suite})
      string(REGEX REPLACE "\\..*" ".*" name "${name}")
    endif()
    if(NOT name IN_LIST shown)
      list(APPEND shown "${name}")
    endif()
  endforeach()
  list(JOIN shown ", " shown)
  list(APPEND groups "${shown} (${label_${key}})")
endforeach()
list(JOIN groups "; " groups)
if(skipped EQUAL 1)
  set(skipped "1 test")
else()
  set(skipped "${skipped} tests")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "Skipped ${skipped}, and what would run them: ${groups}")
