#include "SecondStart.h"

#include "loginwindow/ShowYourself.h"
#include "toolkit/Platform.h"

namespace app {

void askRunningCopyToShow() {
    toolkit::System& sys = toolkit::system();
    const toolkit::UINT message = sys.RegisterWindowMessageA(loginwindow::kShowYourselfMessage);
    toolkit::DWORD_PTR result = 0;
    // The answer says nothing the second copy could act on: it ends either way.
    sys.SendMessageTimeoutA(toolkit::HWND_BROADCAST, message, 0, 0, toolkit::SMTO_ABORTIFHUNG,
                            kShowYourselfWaitMs, &result);
}

} // namespace app
