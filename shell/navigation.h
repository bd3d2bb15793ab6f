#pragma once
#include "common/screen.h"
#include "common/session.h"
#include <QList>
#include <QString>

namespace qm {

// What a menu entry, toolbar button or dashboard button does besides opening a screen.
enum class Command {
    Open, Exit, DatabaseUpdate, SqlViewsUpdate, ClearInvoice, PrinterLaser, PrinterThermal,
    PrintDirect, PrintView, MakerWebsite, Nothing,
};

// A right: every flag of `flags` in rights section `section`; section 0 needs nothing.
struct Right {
    enum Flag : unsigned { Acc1 = 1, SV = 2, EDT = 4, DLT = 8, RPT = 16 };
    int section = 0;
    unsigned flags = 0;
};
bool allows(const Session &session, const Right &right);

enum class Gate {
    Always,      // never touched by the rights
    Enable,      // enabled only with the right
    ActOnlyWith, // stays enabled; does nothing without the right
};

struct MenuEntry {
    const char *objectName;
    const char *caption;     // the text shown, accelerator included
    const char *menu;        // objectName of the top menu
    const char *submenu;     // caption of the submenu it sits in, or nullptr
    Command command;
    Screen screen;
    int tab;
    Right right;
    Gate gate;
    bool separatorBefore;
    const char *shortcut;    // or nullptr
};

struct TopMenu {
    const char *objectName;
    const char *caption;
    bool needsSignIn;        // disabled until a user signs in
};

struct ToolButton {
    const char *key;         // also the objectName
    const char *caption;
    Command command;
    Screen screen;
    int tab;
    Right right;             // without it a click does nothing
};

struct DashButton {
    const char *objectName;
    const char *caption;
    Command command;
    Screen screen;
    int tab;                 // -1: the screen keeps the tab it shows
    Right right;             // enables the button
};

const QList<TopMenu> &topMenus();
const QList<MenuEntry> &menuEntries();
const QList<ToolButton> &toolButtons();
const QList<DashButton> &dashButtons();

// The maker's web address, opened by the maker's menu.
QString makerWebsite();

} // namespace qm
