# cmake -P SortbenchAdversaryObject.cmake: makes the object file of the
# adversary's variant of a sort kernel fit beside another variant of the
# same body in one program. Every symbol the object defines (the body's
# functions and globals, the primitives, the inline functions and
# templates it instantiates, and the groups that hold them) gets the
# prefix sortbench_adversary_, so that the linker neither takes one for
# the other variant's nor merges the two; only the entry points named in
# KEEP keep their names. Variables:
#   OBJECT   the compiled object          OUTPUT   the object to write
#   NM, OBJCOPY, READELF                  the binary utilities to use
#   KEEP     the symbols (mangled) that keep their names, separated by commas
foreach(variable OBJECT OUTPUT NM OBJCOPY READELF KEEP)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "SortbenchAdversaryObject.cmake needs -D${variable}=...")
  endif()
endforeach()

# The symbols the object defines for others to see, and the signatures of
# its groups (the local names by which the linker merges the inline
# functions of a class, such as the C5 and D5 names of its constructors).
execute_process(COMMAND "${NM}" --defined-only --extern-only --format=posix "${OBJECT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE defined ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the symbols of ${OBJECT}: ${errors}")
endif()
execute_process(COMMAND "${READELF}" --section-groups --wide "${OBJECT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE groups ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not list the groups of ${OBJECT}: ${errors}")
endif()

set(names "")
string(REPLACE "\n" ";" lines "${defined}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+) ")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${groups}")
foreach(line IN LISTS lines)
  if(line MATCHES "^COMDAT group section \\[ *[0-9]+\\] `[^']*' \\[([^]]+)\\]")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
string(REPLACE "," ";" keep "${KEEP}")
list(REMOVE_ITEM names ${keep})

set(map "")
foreach(name IN LISTS names)
  string(APPEND map "${name} sortbench_adversary_${name}\n")
endforeach()
file(WRITE "${OUTPUT}.symbols" "${map}")
execute_process(COMMAND "${OBJCOPY}" "--redefine-syms=${OUTPUT}.symbols" "${OBJECT}" "${OUTPUT}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} could not rename the symbols of ${OBJECT}: ${errors}")
endif()
