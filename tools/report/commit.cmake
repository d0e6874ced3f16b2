# Writes the source tree's git commit to OUT as COSDF_BUILD_COMMIT, with
# "-dirty" when tracked files differ from it, or "unknown" outside a git
# checkout.  The file is rewritten only when the commit changes.
#   cmake -DGIT=<git or empty> -DSOURCE=<dir> -DOUT=<header> -P commit.cmake
cmake_policy(VERSION 3.25)
set(commit unknown)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse HEAD OUTPUT_VARIABLE head RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0)
    set(commit ${head})
    execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no OUTPUT_VARIABLE changes
                    ERROR_QUIET)
    if(changes)
      string(APPEND commit "-dirty")
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUT} CONTENT "#define COSDF_BUILD_COMMIT \"@commit@\"\n" @ONLY)
