// The time this program spends in SHChangeNotify. The association step tells the shell once
// that associations changed, and Wine then starts a helper process: hundreds of milliseconds
// that our steps and their references spend alike and that would hide the writes being
// compared. While a timer lives, the program's own import of the function goes through a
// wrapper that adds up the time spent in it, on both sides alike.
#pragma once

namespace qzbench {

class ShellNotificationTimer {
public:
    ShellNotificationTimer();
    ~ShellNotificationTimer();
    ShellNotificationTimer(const ShellNotificationTimer&) = delete;
    ShellNotificationTimer& operator=(const ShellNotificationTimer&) = delete;

    // False when the import was not found: the time then stays 0.
    bool installed() const { return installed_; }
    // The time spent in SHChangeNotify since the last call, in milliseconds.
    double take_ms();

private:
    bool installed_ = false;
};

}  // namespace qzbench
