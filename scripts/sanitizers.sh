# The sanitizer build of the tests: AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included), in build-asan/. Sourced by test.sh.

kalkula_build_sanitized() {
    local root="$1"
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
          -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined" \
          >/dev/null
    cmake --build "$root/build-asan" -j"$(nproc)"
}

kalkula_sanitizer_environment() {
    local root="$1"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
}
