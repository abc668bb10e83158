# The project's warnings, as errors, for every target it builds: orvanekf_warnings(target).
set(ORVANEKF_WARNING_FLAGS -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor)

function(orvanekf_warnings target)
    target_compile_options(${target} PRIVATE ${ORVANEKF_WARNING_FLAGS})
endfunction()
