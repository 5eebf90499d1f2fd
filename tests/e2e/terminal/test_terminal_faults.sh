# A crash and std::terminate give the terminal back before the process dies.
source "$(dirname "$0")/lib.sh"

for mode in crash terminate; do
  start_driver "$mode" "$mode"
  await_drawn
  tm send-keys k
  await_end
  # Death by the signal; a sanitizer's handler reports and exits with 1.
  [ "$(status)" -gt 128 ] || [ "$(status)" = 1 ] || fail "$mode: status $(status), expected a death"
  expect_given_back
done
echo ok
