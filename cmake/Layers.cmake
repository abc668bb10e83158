# The client's layers, each a static library of one folder under src/:
#
#   toolkit < common < {console < tray < watch < loginwindow, power} < app < main
#   platform/common < platform/{sim,gtk,win32}, which implement the toolkit's seam
#
# A file includes another layer's header by its folder ("tray/TrayPresence.h"). The include
# path of a layer's target names only its own folder and those of the layers it is given as
# DEPENDS: each layer publishes a folder in the build tree that holds nothing but a link to its
# own sources. An include from a lower layer into a higher one is therefore not found, and the
# build fails there, instead of a reviewer having to spot it.
#
#   orvanekf_layer(FOLDER [SUBFOLDERS name...] [DEPENDS target...] [MEETS target...]
#                  [LINK library...])
# makes the target orvanekf_<folder, with / as _> from FOLDER's .cpp files and those of the
# SUBFOLDERS named, in which a large layer groups its files by concern (their headers are
# included as "FOLDER/name/File.h"). DEPENDS are the
# layers below, which whoever uses this layer sees too; MEETS are the few other subsystems this
# one calls, visible to this layer alone, so that an edge between two subsystems exists only
# where it is written down here; LINK are outside libraries, private to the layer.

include(${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake)

function(orvanekf_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SUBFOLDERS;DEPENDS;MEETS;LINK")
    string(REPLACE "/" "_" name "${folder}")
    set(target orvanekf_${name})
    set(patterns ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    foreach(subfolder IN LISTS ARG_SUBFOLDERS)
        list(APPEND patterns ${PROJECT_SOURCE_DIR}/src/${folder}/${subfolder}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    add_library(${target} STATIC ${sources})

    set(root ${PROJECT_BINARY_DIR}/layers/${name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})

    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_MEETS} ${ARG_LINK})
    orvanekf_warnings(${target})
endfunction()
