# How long the shell's tests wait for each kind of thing, as
# tests/support/limits.py says them: each limit as a variable of its name, in
# whole seconds; POLL_S; and limit_said, what each limit says of itself for a
# failure. Source this file.
limits=$(python3 "$(dirname "${BASH_SOURCE[0]}")/limits.py" --shell) || { echo "FAIL: the tests' limits cannot be read"; exit 1; }
eval "$limits"
