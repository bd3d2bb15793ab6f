#pragma once

namespace qm {

class MainWindow;

// Tells the main window how to open every screen built so far.
void RegisterScreens(MainWindow &main);

} // namespace qm
