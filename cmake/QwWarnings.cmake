# qw_warnings: the warnings every target of the project is compiled with, kept
# clean. Linked PRIVATE (the engine links $<BUILD_INTERFACE:qw_warnings>), so
# they never reach a project that uses the engine.
add_library(qw_warnings INTERFACE)
target_compile_options(qw_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
