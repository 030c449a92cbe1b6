# One static library per subsystem folder. Sources are picked up by folder so that adding a
# class pair needs no build edit; a file named main.cpp belongs to an executable instead.
function(nimbrel_library name folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Links only the named targets that exist, so that a subsystem still without sources is skipped.
# A library names only libraries below its own folder on the ladder (see src/CMakeLists.txt).
function(nimbrel_link name)
    if(NOT TARGET ${name})
        return()
    endif()
    foreach(dependency IN LISTS ARGN)
        if(TARGET ${dependency} OR NOT dependency MATCHES "^nimbrel_")
            target_link_libraries(${name} PUBLIC ${dependency})
        endif()
    endforeach()
endfunction()

# One GoogleTest executable per test folder, registered with CTest case by case. Helper code
# shared by several test folders lives in tests/support (the nimbrel_test_support library).
function(nimbrel_tests name folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        NIMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        NIMBREL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    nimbrel_link(${name} ${ARGN} nimbrel_test_support GTest::gmock GTest::gtest GTest::gtest_main)
    # Parameterised cases are named by their index: printed values may hold addresses, which
    # would change the test names from build to build.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
