#pragma once
// Transaction: groups layer changes. Animations added to layers between begin() and the
// matching commit() share one start time, the moment the outermost begin() ran, so that a
// set of animations started together stays in step even when the clock moves while they
// are being added. Transactions nest; settings apply until the outermost commit().
//
// Layers here have no implicit animations, so `disableActions` and `animationDuration` are
// only recorded for the code that asks for them. Main thread only.

namespace platform {

class Transaction {
public:
    static void begin();
    // Ends the innermost transaction; a commit without a begin is ignored.
    static void commit();
    static bool isOpen();
    // Begin time for animations added now: the outermost begin()'s time inside a
    // transaction, else the run loop clock's current time.
    static double currentTime();

    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    // 0.25 s unless set in an open transaction.
    static double animationDuration();
};

} // namespace platform
