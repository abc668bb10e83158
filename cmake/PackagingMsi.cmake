# The MSI of the Windows client, Orvanekf-<version>.msi beside the release layout, for
# deployment by policy: a per-machine install into Program Files (packaging/windows/Orvanekf.wxs,
# made with msitools' wixl and msibuild by make-msi.sh). It is part of the build when wixl and
# msibuild are there (scripts/install-deps.sh package installs them), or alone with the target
# `msi`. The package's tests also get the same MSI one patch version later, to upgrade with.

find_program(ORVANEKF_WIXL wixl)
find_program(ORVANEKF_MSIBUILD msibuild)
set(ORVANEKF_MSI ${ORVANEKF_RELEASE_DIR}/Orvanekf-${PROJECT_VERSION}.msi)
math(EXPR ORVANEKF_NEXT_PATCH "${PROJECT_VERSION_PATCH} + 1")
set(ORVANEKF_NEXT_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${ORVANEKF_NEXT_PATCH})
set(ORVANEKF_NEXT_MSI ${CMAKE_BINARY_DIR}/packaging/Orvanekf-${ORVANEKF_NEXT_VERSION}.msi)

function(orvanekf_msi output version)
    set(sources ${CMAKE_SOURCE_DIR}/packaging/windows)
    add_custom_command(OUTPUT ${output}
        COMMAND sh ${sources}/make-msi.sh ${output} ${version} ${ORVANEKF_RELEASE_DIR}
                ${CMAKE_SOURCE_DIR}/assets ${sources}/Orvanekf.wxs
        DEPENDS Orvanekf ${sources}/Orvanekf.wxs ${sources}/make-msi.sh
                ${CMAKE_SOURCE_DIR}/assets/Orvanekf.ico ${CMAKE_SOURCE_DIR}/assets/msg.wav
                ${CMAKE_SOURCE_DIR}/assets/exit.jpg
        COMMENT "Making the MSI ${output}"
        VERBATIM)
endfunction()

# The Group Policy templates go beside the MSI as administrators copy them into the central
# store (PolicyDefinitions\Orvanekf.admx and one .adml per language); neither installer installs
# them.
set(ORVANEKF_POLICY_SOURCES ${CMAKE_SOURCE_DIR}/packaging/windows/policy)
set(ORVANEKF_POLICY_FILES Orvanekf.admx en-US/Orvanekf.adml zh-CN/Orvanekf.adml)
set(ORVANEKF_POLICY_OUTPUTS)
foreach(file IN LISTS ORVANEKF_POLICY_FILES)
    set(output ${ORVANEKF_RELEASE_DIR}/PolicyDefinitions/${file})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${ORVANEKF_POLICY_SOURCES}/${file} ${output}
        DEPENDS ${ORVANEKF_POLICY_SOURCES}/${file}
        VERBATIM)
    list(APPEND ORVANEKF_POLICY_OUTPUTS ${output})
endforeach()

if(ORVANEKF_WIXL AND ORVANEKF_MSIBUILD)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
    orvanekf_msi(${ORVANEKF_MSI} ${PROJECT_VERSION})
    orvanekf_msi(${ORVANEKF_NEXT_MSI} ${ORVANEKF_NEXT_VERSION})
    add_custom_target(msi ALL DEPENDS ${ORVANEKF_MSI} ${ORVANEKF_NEXT_MSI}
        ${ORVANEKF_POLICY_OUTPUTS})
else()
    message(STATUS "wixl or msibuild not found: no MSI (scripts/install-deps.sh package)")
endif()
