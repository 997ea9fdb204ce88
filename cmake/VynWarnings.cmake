# Warnings are on for every target of ours; CI turns them into errors.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wformat=2)
if(CMAKE_C_COMPILER_ID MATCHES "Clang")
  # libFuzzer entry points and Qt's moc output trip these needlessly.
  add_compile_options(-Wno-gnu-zero-variadic-macro-arguments)
endif()
if(VYN_WERROR)
  add_compile_options(-Werror)
endif()

if(VYN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Qt and other system headers must not trip our warning flags.
set(CMAKE_NO_SYSTEM_FROM_IMPORTED OFF)
