# Creates the template library database from the *.sql files of this folder,
# applied in file-name order, with the embedded engine of isql-fb.
# Run as: cmake -DISQL=... -DFIREBIRD_HOME=... -DFB_ROOT=... -DSCHEMA_DIR=... -DOUTPUT=... -P BuildTemplate.cmake
foreach(var ISQL FIREBIRD_HOME FB_ROOT SCHEMA_DIR OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "BuildTemplate.cmake: ${var} is not set")
    endif()
endforeach()

# A private Firebird root: SuperClassic so that the build never locks a
# database for other processes, no UDFs, no external files.
file(MAKE_DIRECTORY "${FB_ROOT}" "${FB_ROOT}/lock")
file(WRITE "${FB_ROOT}/firebird.conf"
    "ServerMode = SuperClassic\nUdfAccess = None\nExternalFileAccess = None\n")
foreach(item plugins intl firebird.msg plugins.conf)
    if(NOT EXISTS "${FB_ROOT}/${item}")
        file(CREATE_LINK "${FIREBIRD_HOME}/${item}" "${FB_ROOT}/${item}" SYMBOLIC)
    endif()
endforeach()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(tmp_db "${OUTPUT}.tmp")
set(script "${OUTPUT}.sql")
file(REMOVE "${tmp_db}")

file(GLOB sql_files "${SCHEMA_DIR}/*.sql")
list(SORT sql_files)
set(text "SET SQL DIALECT 3;\nSET NAMES UTF8;\n")
string(APPEND text "CREATE DATABASE '${tmp_db}' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n")
string(APPEND text "SET AUTODDL ON;\n")
foreach(f ${sql_files})
    file(READ "${f}" body)
    string(APPEND text "\n/* ---- ${f} ---- */\n${body}\n")
endforeach()
file(WRITE "${script}" "${text}")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "FIREBIRD=${FB_ROOT}" "FIREBIRD_LOCK=${FB_ROOT}/lock"
            "${ISQL}" -q -b -e -i "${script}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err MATCHES "Statement failed|SQLSTATE|error")
    file(REMOVE "${tmp_db}")
    message(FATAL_ERROR "Creating the template library failed (${rc}):\n${err}\n${out}")
endif()
# Page cache: a template with page buffers in its header imposes them on every
# connection to the libraries made from it; with none (0, the default) each
# connection sizes its own cache to the library.
if(DEFINED GFIX AND DEFINED PAGE_BUFFERS AND PAGE_BUFFERS GREATER 0)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "FIREBIRD=${FB_ROOT}" "FIREBIRD_LOCK=${FB_ROOT}/lock"
                "${GFIX}" -user SYSDBA -buffers ${PAGE_BUFFERS} "${tmp_db}"
        RESULT_VARIABLE rc
        ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        file(REMOVE "${tmp_db}")
        message(FATAL_ERROR "Setting the page buffers of the template failed (${rc}):\n${err}")
    endif()
endif()
file(RENAME "${tmp_db}" "${OUTPUT}")
file(REMOVE "${script}")
