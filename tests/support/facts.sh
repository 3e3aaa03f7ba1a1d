# The program's facts as the tests expect them (tests/support/facts.py reads
# them from the form description and the cycle's table), as fact_* variables;
# and home_box, the button at home as a screenshot's box reads it. Source this file.
facts=$(python3 "$(dirname "${BASH_SOURCE[0]}")/facts.py" --shell) || { echo "FAIL: the program's facts cannot be read"; exit 1; }
eval "$facts"
home_box=${fact_home_side}x${fact_home_side}+${fact_home_left}+${fact_home_top}
