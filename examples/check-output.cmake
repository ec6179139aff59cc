# Runs the first program on a fresh SQLite database and checks what it prints and its exit status:
#   cmake -DPROGRAM=path -DDSN=name -DDATABASE=file -P check-output.cmake
# The data source must name the SQLite ODBC driver; the database file is removed first. The program
# must print the connection's messages, the three rows after the first, and the database's refusal of
# the second CREATE TABLE, and exit with status 1.
foreach(variable PROGRAM DSN DATABASE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check-output.cmake: -D${variable}= is missing")
  endif()
endforeach()
file(REMOVE "${DATABASE}")
execute_process(COMMAND "${PROGRAM}" "${DSN}" "${DATABASE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message(STATUS "Output of ${PROGRAM}:\n${output}${errors}")
set(expected "^Connecting to database [^\n]* through data source ${DSN} as user demo \\.\\.\\. connected\n"
             "2 pear 1\\.25\n3 plum 2\n4 fig 3\\.5\n"
             "error: [^\n]*table fruit already exists[^\n]*\nSQLStatement: CREATE TABLE fruit [^\n]*\n$")
string(CONCAT expected ${expected})
if(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "the output is not the expected one (${expected})")
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1 (the refused statement)")
endif()
file(REMOVE "${DATABASE}")
