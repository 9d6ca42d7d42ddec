# Profile-guided optimisation, step two: runs the instrumented tool's bench
# of each search and hands the profiles it wrote to the objects of the optimised build.
# Called as
#   cmake -DTRAIN=<instrumented tool> -DRUN_DIR=<folder to run in>
#         -DFROM=<dir;dir...> -DTO=<dir;dir...> -DSTAMP=<file> -P TrainProfile.cmake
# GCC writes each profile beside the object it belongs to; the instrumented
# and the optimised objects live in different folders (FROM and TO, pairwise),
# so the files are copied across by their path below those folders. When the
# training run fails, nothing is copied and the optimised build goes without
# a profile.
list(LENGTH FROM pairs)
math(EXPR last "${pairs} - 1")
foreach(i RANGE ${last})
  list(GET FROM ${i} from)
  list(GET TO ${i} to)
  file(GLOB_RECURSE old "${from}/*.gcda" "${to}/*.gcda")
  if(old)
    file(REMOVE ${old})
  endif()
endforeach()

file(MAKE_DIRECTORY "${RUN_DIR}")
execute_process(COMMAND "${TRAIN}" bench
                WORKING_DIRECTORY "${RUN_DIR}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0)
  execute_process(COMMAND "${TRAIN}" bench --strong
                  WORKING_DIRECTORY "${RUN_DIR}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
endif()
if(result EQUAL 0)
  foreach(i RANGE ${last})
    list(GET FROM ${i} from)
    list(GET TO ${i} to)
    file(GLOB_RECURSE profiles RELATIVE "${from}" "${from}/*.gcda")
    foreach(p ${profiles})
      get_filename_component(dir "${to}/${p}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(COPY_FILE "${from}/${p}" "${to}/${p}")
    endforeach()
  endforeach()
else()
  message(STATUS "Profile training did not run (${result}); building without a profile")
endif()
file(TOUCH "${STAMP}")
