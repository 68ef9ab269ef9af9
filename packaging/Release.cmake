# The release being built: the project's version, whose entry in the Debian
# changelog must be the latest, and that entry's date, which the software-centre
# metadata and the manual page show. Sets DATAXML_RELEASE_DATE (2026-12-18) and
# DATAXML_RELEASE_MONTH (December 2026).
function(dataxml_read_release)
    set(DATAXML_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DATAXML_CHANGELOG})

    file(STRINGS ${DATAXML_CHANGELOG} heading LIMIT_COUNT 1)
    if(NOT heading MATCHES "^${PROJECT_NAME} \\(([^)]+)\\)")
        message(FATAL_ERROR "${DATAXML_CHANGELOG} does not begin with an entry of ${PROJECT_NAME}: ${heading}")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "The latest entry of ${DATAXML_CHANGELOG} is version ${CMAKE_MATCH_1}; the project is "
                            "version ${PROJECT_VERSION}. Add an entry for it (dch -v ${PROJECT_VERSION}).")
    endif()

    # The entry's trailer: " -- Name <address>  Fri, 18 Dec 2026 20:00:00 +0000".
    file(STRINGS ${DATAXML_CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
    if(NOT trailer MATCHES ">  ..., ([0-9]+) (...) ([0-9]+) ")
        message(FATAL_ERROR "The latest entry of ${DATAXML_CHANGELOG} has no date that can be read: ${trailer}")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(month_names January February March April May June July August September October November December)
    list(FIND months ${CMAKE_MATCH_2} month)
    list(GET month_names ${month} month_name)
    math(EXPR month "${month} + 1")
    string(REGEX REPLACE "^(.)$" "0\\1" month ${month})
    string(REGEX REPLACE "^(.)$" "0\\1" day ${day})
    set(DATAXML_RELEASE_DATE ${year}-${month}-${day} PARENT_SCOPE)
    set(DATAXML_RELEASE_MONTH "${month_name} ${year}" PARENT_SCOPE)
endfunction()
dataxml_read_release()
