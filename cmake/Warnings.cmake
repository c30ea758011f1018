# quorvel_warnings(TARGET): the project's warning set, as errors when QUORVEL_WERROR is on.
function(quorvel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wsuggest-override -Woverloaded-virtual
        $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
endfunction()
