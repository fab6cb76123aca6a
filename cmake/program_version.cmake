# Writes the program's version, run at every build so that each commit gets a version of its
# own: RELEASE+git<commits>.<hash> from the source's git history, the plain RELEASE where there
# is none (a source tarball). A package built from a later commit is newer to apt.
#   cmake -DSOURCE_DIR=... -DRELEASE=0.1.0 -DSOURCE_OUT=version.cpp -DTEXT_OUT=version.txt -P program_version.cmake
set(version ${RELEASE})
find_program(GIT git)
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-list --count HEAD
    OUTPUT_VARIABLE commits RESULT_VARIABLE counted OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=7 HEAD
    OUTPUT_VARIABLE hash RESULT_VARIABLE named OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(counted EQUAL 0 AND named EQUAL 0)
    set(version ${RELEASE}+git${commits}.${hash})
  endif()
endif()
# Rewritten only when the version changed: an unchanged one rebuilds nothing.
set(source "// Written by the build (cmake/program_version.cmake).\n#include \"platform/program_version.h\"\n\nnamespace keyvane {\nconst char* ProgramVersion() { return \"${version}\"; }\n}  // namespace keyvane\n")
foreach(pair "SOURCE_OUT;source" "TEXT_OUT;version")
  list(GET pair 0 out)
  list(GET pair 1 content)
  if(EXISTS ${${out}})
    file(READ ${${out}} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL "${${content}}")
    file(WRITE ${${out}} "${${content}}")
  endif()
endforeach()
