#pragma once
// What the program hands the Application at launch: it builds the first window in
// applicationDidFinishLaunching() and tears down in applicationWillTerminate(). The
// Application owns its delegate from launch to terminate. Main thread only.

namespace platform {

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
};

} // namespace platform
