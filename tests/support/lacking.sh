# lacking WHAT: ends a test that lacks what it needs (an X display, Wine,
# valgrind). Run alone, the test is skipped (status 77, which ctest counts as
# a skip); in CI, or when scripts/test.sh runs the suite (ZHMI_STRICT), it
# fails, since nothing in the suite may be skipped silently. Source this
# file; tests/support/lacking.py is its counterpart for Python.
lacking() {
  if [ -n "${CI:-}" ] || [ -n "${ZHMI_STRICT:-}" ]; then
    echo "FAIL: no $1, and this run may skip nothing"
    exit 1
  fi
  echo "SKIP: no $1"
  exit 77
}
