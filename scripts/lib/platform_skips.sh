# show_platform_skips PRESET: prints, from the preset's last ctest run, each
# check skipped for a reason of the platform with its test's name. ctest shows
# a skipped test's name only, and a test that skips one check of many passes;
# either gives the reason in its output. Source this file.
show_platform_skips() {
  awk -v preset="$1" '/^[0-9]+\/[0-9]+ Test: / || /^\[ RUN +\]/ { name = $NF }
    /skipped for the platform/ { print preset ": " name ": " $0 }' "build/$1/Testing/Temporary/LastTest.log"
}
