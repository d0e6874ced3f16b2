# Writes damaged copies of a data file, one per way it can be damaged, so
# that the checks can be shown to refuse each (or, for CR LF line endings,
# to accept it).  Made from the real file at test time, so that they follow
# it as it changes.
#   cmake -DIN=<data file> -DOUT=<folder> -P damage_data.cmake
# writes <folder>/<kind>.txt for each kind:
#   truncated    the header and the first half of the data lines
#   edited       one expected result's last digit changed
#   extra_digit  a leading digit added to an expected result
#   sign         a minus sign before an argument
#   malformed    a data line without its last result and note
#   crlf         every line ending CR LF (sound)
#   unstamped    the integrity line stating no data lines and a zero checksum
# The notes hold ';', CMake's list separator, and the comments brackets,
# which group list elements: they stand as @SEMICOLON@, @LB@ and @RB@
# while the file is a list of lines.
file(READ "${IN}" content)
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "[" "@LB@" content "${content}")
string(REPLACE "]" "@RB@" content "${content}")
string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(data_lines 0)
foreach(line IN LISTS lines)
  if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
    math(EXPR data_lines "${data_lines} + 1")
  endif()
endforeach()
if(data_lines LESS 2)
  message(FATAL_ERROR "${IN}: too few data lines to damage")
endif()
math(EXPR keep "${data_lines} / 2")

foreach(kind truncated edited extra_digit sign malformed crlf unstamped)
  set(text "")
  set(seen 0)
  foreach(line IN LISTS lines)
    if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
      math(EXPR seen "${seen} + 1")
      # The second data line is the one damaged.
      if(seen EQUAL 2)
        if(kind STREQUAL edited)
          # The last hexadecimal digit of the round-to-nearest result, changed.
          string(REGEX MATCH "^(0x[0-9A-F]+ 0x[0-9A-F]+)([0-9A-F])( .*)$" _ "${line}")
          if(CMAKE_MATCH_2 STREQUAL "0")
            set(digit 1)
          else()
            set(digit 0)
          endif()
          set(line "${CMAKE_MATCH_1}${digit}${CMAKE_MATCH_3}")
        elseif(kind STREQUAL extra_digit)
          string(REGEX REPLACE "^(0x[0-9A-F]+) 0x" "\\1 0x1" line "${line}")
        elseif(kind STREQUAL sign)
          set(line "-${line}")
        elseif(kind STREQUAL malformed)
          string(REGEX REPLACE " [^ ]+ [^ ]+$" "" line "${line}")
        endif()
      endif()
      if(kind STREQUAL truncated AND seen GREATER keep)
        break()
      endif()
    endif()
    string(REPLACE "@SEMICOLON@" ";" line "${line}")
    string(REPLACE "@LB@" "[" line "${line}")
    string(REPLACE "@RB@" "]" line "${line}")
    if(kind STREQUAL unstamped AND line MATCHES "^# integrity: ")
      set(line "# integrity: 0 data lines, FNV-1a 64 0x0000000000000000")
    endif()
    if(kind STREQUAL crlf)
      string(APPEND text "${line}\r\n")
    else()
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  file(WRITE "${OUT}/${kind}.txt" "${text}")
endforeach()
