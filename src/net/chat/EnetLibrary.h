#pragma once
// Keeps the ENet library initialised while anything in the process uses it; every server and client
// holds one, and the last to go deinitialises it.
namespace sa::chat {

class EnetLibrary {
public:
    EnetLibrary();   // logs an error when ENet cannot start; Ok() then says false
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;

    bool Ok() const { return _ok; }

private:
    bool _ok = false;
};

}  // namespace sa::chat
