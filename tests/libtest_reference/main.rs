// A libtest program whose tests carry the suite's case names, so that the
// suite's reports can be set line by line beside libtest's own. Built with
// `rustc --test` by regenerate; never part of the suite's build.
//
// LIBTEST_REFERENCE_FAIL names the tests that fail (comma-separated); each
// fails with a two-line panic message, as a case's failure has several lines.
// Each test sleeps for a time of its own so that, on parallel threads too,
// the tests end in a fixed order and the reference stays the same from one
// regeneration to the next.

use std::time::Duration;

fn run(name: &str, order: u64) {
    std::thread::sleep(Duration::from_millis(50 * order));
    let failing = std::env::var("LIBTEST_REFERENCE_FAIL").unwrap_or_default();
    if failing.split(',').any(|n| n == name) {
        panic!("{name} failed as asked\nsecond line of the message");
    }
}

macro_rules! cases {
    ($($order:literal $name:ident),* $(,)?) => {
        $(#[test] fn $name() { run(stringify!($name), $order); })*
    };
}

// The suite's registry, in its order (regenerate checks that they agree).
cases! {
    1 golden_cleanup_session_empty,
    2 golden_deliver,
    3 golden_deliver_no_target,
    4 golden_list_empty,
    5 golden_session_resume_empty,
    6 golden_setup,
    7 golden_stop_all,
    8 golden_stop_nonexistent,
    9 golden_unknown_cmd,
}
