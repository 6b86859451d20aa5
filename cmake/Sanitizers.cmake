# One build configuration runs everything under ASan and UBSan; any report aborts the test.
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
# Tests that starve the process of a resource the sanitizer runtimes need themselves skip here.
add_compile_definitions(VORNA_SANITIZED_BUILD=1)
