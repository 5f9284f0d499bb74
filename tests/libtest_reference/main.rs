// A libtest program with tests of its own, so that the suite's reports can be
// set line by line beside libtest's. Built with `rustc --test` by regenerate;
// never part of the suite's build. Its tests stand for a fixed number of the
// suite's cases, whatever the suite's registry holds.
//
// LIBTEST_REFERENCE_FAIL names the tests that fail (comma-separated); each
// fails with a two-line panic message, as a case's failure has several lines.
//
// The tests of a run end in name order on parallel threads too, so that the
// reference stays the same from one regeneration to the next: each waits
// until the thread of the test before it has ended. A thread ends only after
// libtest's runner was sent its result, so the results arrive in that order.
// A run must therefore select a first part of the tests, and give every test
// it runs a thread at once when it shuffles them.

use std::cell::RefCell;
use std::sync::{Condvar, Mutex};

// How many tests' threads have ended, one after another in name order.
static ENDED: Mutex<usize> = Mutex::new(0);
static ONE_ENDED: Condvar = Condvar::new();

// Counts its thread's end when the thread's locals are dropped, which comes
// after the test's result has been sent.
struct CountsItsThreadsEnd;

impl Drop for CountsItsThreadsEnd {
    fn drop(&mut self) {
        *ENDED.lock().unwrap() += 1;
        ONE_ENDED.notify_all();
    }
}

thread_local! {
    static END: RefCell<Option<CountsItsThreadsEnd>> = const { RefCell::new(None) };
}

fn run(name: &str, place: usize) {
    let mut ended = ENDED.lock().unwrap();
    while *ended < place {
        ended = ONE_ENDED.wait(ended).unwrap();
    }
    drop(ended);
    END.with(|end| *end.borrow_mut() = Some(CountsItsThreadsEnd));
    let failing = std::env::var("LIBTEST_REFERENCE_FAIL").unwrap_or_default();
    if failing.split(',').any(|n| n == name) {
        panic!("{name} failed as asked\nsecond line of the message");
    }
}

macro_rules! tests {
    ($($place:literal $name:ident),* $(,)?) => {
        $(#[test] fn $name() { run(stringify!($name), $place); })*
    };
}

// In name order, each with its place in it.
tests! {
    0 case_1,
    1 case_2,
    2 case_3,
    3 case_4,
    4 case_5,
}
