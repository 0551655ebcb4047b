// Keys as six terminals send them, with what the program makes of each: the unit tests of the key
// decoder and the end-to-end tests at the path prompt and the page wait read the same table.
#pragma once

struct TerminalKeyCase {
  const char* term;        // TERM of the terminal
  const char* key;         // the key the user presses
  const char* bytes;       // what that terminal sends for it
  const char* programKey;  // the program's key: a KeyName, or "Char" with `byte`
  int byte;  // the single-key read's byte: the character, 0 for a named key, -1 when dropped
  // The entry after "abc def", Left, Left, this key and "X" at the path prompt.
  const char* entry;
};

// clang-format off
inline constexpr TerminalKeyCase kTerminalKeyCases[] = {
    // xterm: CSI and SS3 with modifier numbers, modifyOtherKeys and the kitty protocol's forms.
    {"xterm", "Up",              "\x1b[A",           "Up",           0,   "abc dXf"},
    {"xterm", "Left (keypad)",   "\x1bOD",           "Left",         0,   "abc Xef"},
    {"xterm", "Home",            "\x1bOH",           "Home",         0,   "Xbc def"},
    {"xterm", "End",             "\x1b[F",           "End",          0,   "abc defX"},
    {"xterm", "Ctrl-Left",       "\x1b[1;5D",        "CtrlLeft",     0,   "abc Xef"},
    {"xterm", "Ctrl-Right",      "\x1b[1;5C",        "CtrlRight",    0,   "abc defX"},
    {"xterm", "Ctrl-End",        "\x1b[1;5F",        "CtrlEnd",      0,   "abc dX"},
    {"xterm", "Ctrl-Up",         "\x1b[1;5A",        "Unknown",      -1,  "abc dXf"},
    {"xterm", "Alt-Up",          "\x1b[1;3A",        "Unknown",      -1,  "abc dXf"},
    {"xterm", "Insert",          "\x1b[2~",          "Insert",       0,   "abc dXef"},
    {"xterm", "Delete",          "\x1b[3~",          "Delete",       0,   "abc dX"},
    {"xterm", "Ctrl-Delete",     "\x1b[3;5~",        "Unknown",      -1,  "abc dXf"},
    {"xterm", "Ctrl-Insert",     "\x1b[2;5~",        "Unknown",      -1,  "abc dXf"},
    {"xterm", "Ctrl-PgUp",       "\x1b[5;5~",        "CtrlPageUp",   0,   "abc dXf"},
    {"xterm", "F1",              "\x1bOP",           "FunctionKey",  0,   "abc dXf"},
    {"xterm", "F12",             "\x1b[24~",         "FunctionKey",  0,   "abc dXf"},
    {"xterm", "Shift-F3",        "\x1b[1;2R",        "ModifiedFunctionKey", 0, "abc dXf"},
    {"xterm", "Ctrl-F12",        "\x1b[24;5~",       "ModifiedFunctionKey", 0, "abc dXf"},
    {"xterm", "Shift-Tab",       "\x1b[Z",           "ShiftTab",     0,   "abc dXf"},
    {"xterm", "Keypad 5",        "\x1bOE",           "Unknown",      -1,  "abc dXf"},
    {"xterm", "Alt-x",           "\x1bx",            "AltKey",       0,   "abc dXf"},
    {"xterm", "Alt-Space",       "\x1b[27;3;32~",    "Unknown",      -1,  "abc dXf"},
    {"xterm", "Ctrl-E (modifyOtherKeys)", "\x1b[27;5;101~", "Char",  5,   "abc dX"},
    {"xterm", "Alt-q (modifyOtherKeys)",  "\x1b[27;3;113~", "AltKey", 0,  "abc dXf"},
    {"xterm", "Escape (kitty)",  "\x1b[27u",         "Char",         27,  "X"},
    {"xterm", "Ctrl-E (kitty)",  "\x1b[101;5u",      "Char",         5,   "abc dX"},
    {"xterm", "Backspace",       "\x7f",             "Char",         8,   "abc Xf"},
    {"xterm", "Euro sign",       "\xe2\x82\xac",     "Unknown",      -1,  "abc dXf"},
    {"xterm", "Bracketed paste start", "\x1b[200~",  "Unknown",      -1,  "abc dXf"},
    // rxvt-unicode: its own Shift ($), Ctrl (^) and SS3 lower-case forms, Alt as ESC before a key.
    {"rxvt-unicode", "Ctrl-Left",  "\x1bOd",         "CtrlLeft",     0,   "abc Xef"},
    {"rxvt-unicode", "Ctrl-Right", "\x1bOc",         "CtrlRight",    0,   "abc defX"},
    {"rxvt-unicode", "Ctrl-Up",    "\x1bOa",         "Unknown",      -1,  "abc dXf"},
    {"rxvt-unicode", "Ctrl-Down",  "\x1bOb",         "Unknown",      -1,  "abc dXf"},
    {"rxvt-unicode", "Shift-Up",   "\x1b[a",         "Up",           0,   "abc dXf"},
    {"rxvt-unicode", "Home",       "\x1b[7~",        "Home",         0,   "Xbc def"},
    {"rxvt-unicode", "End",        "\x1b[8~",        "End",          0,   "abc defX"},
    {"rxvt-unicode", "Ctrl-Home",  "\x1b[7^",        "CtrlHome",     0,   "abc dXf"},
    {"rxvt-unicode", "Ctrl-End",   "\x1b[8^",        "CtrlEnd",      0,   "abc dX"},
    {"rxvt-unicode", "Ctrl-PgUp",  "\x1b[5^",        "CtrlPageUp",   0,   "abc dXf"},
    {"rxvt-unicode", "Ctrl-PgDn",  "\x1b[6^",        "CtrlPageDown", 0,   "abc dXf"},
    {"rxvt-unicode", "Ctrl-F1",    "\x1b[11^",       "ModifiedFunctionKey", 0, "abc dXf"},
    {"rxvt-unicode", "F1",         "\x1b[11~",       "FunctionKey",  0,   "abc dXf"},
    {"rxvt-unicode", "Shift-F11",  "\x1b[23$",       "ModifiedFunctionKey", 0, "abc dXf"},
    {"rxvt-unicode", "Shift-F12",  "\x1b[24$",       "ModifiedFunctionKey", 0, "abc dXf"},
    {"rxvt-unicode", "Shift-Delete", "\x1b[3$",      "Delete",       0,   "abc dX"},
    {"rxvt-unicode", "Alt-Up",     "\x1b\x1b[A",     "Unknown",      -1,  "abc dXf"},
    // The keypad in application mode (keypad transmit) with Num Lock off: its cursor and editing
    // keys; its operators stay characters.
    {"rxvt-unicode", "Left (keypad)",   "\x1bOt",    "Left",         0,   "abc Xef"},
    {"rxvt-unicode", "Home (keypad)",   "\x1bOw",    "Home",         0,   "Xbc def"},
    {"rxvt-unicode", "Insert (keypad)", "\x1bOp",    "Insert",       0,   "abc dXef"},
    {"rxvt-unicode", "Delete (keypad)", "\x1bOn",    "Delete",       0,   "abc dX"},
    {"rxvt-unicode", "Keypad +",        "\x1bOk",    "Char",         43,  "abc d+X"},
    {"rxvt-unicode", "Alt-F5",     "\x1b\x1b[15~",   "ModifiedFunctionKey", 0, "abc dXf"},
    // The Linux console: F1 to F5 as ESC [ [ letter, Shift-Tab as ESC Tab.
    {"linux", "F1",                "\x1b[[A",        "FunctionKey",  0,   "abc dXf"},
    {"linux", "F3",                "\x1b[[C",        "FunctionKey",  0,   "abc dXf"},
    {"linux", "F5",                "\x1b[[E",        "FunctionKey",  0,   "abc dXf"},
    {"linux", "Home",              "\x1b[1~",        "Home",         0,   "Xbc def"},
    {"linux", "End",               "\x1b[4~",        "End",          0,   "abc defX"},
    {"linux", "Shift-Tab",         "\x1b\t",         "ShiftTab",     0,   "abc dXf"},
    {"linux", "Left",              "\x1b[D",         "Left",         0,   "abc Xef"},
    // Konsole: modified F1 to F4 as SS3 with the modifier number.
    {"konsole", "Shift-F1",        "\x1bO2P",        "ModifiedFunctionKey", 0, "abc dXf"},
    {"konsole", "Ctrl-F4",         "\x1bO5S",        "ModifiedFunctionKey", 0, "abc dXf"},
    {"konsole", "F1",              "\x1bOP",         "FunctionKey",  0,   "abc dXf"},
    {"konsole", "Home",            "\x1bOH",         "Home",         0,   "Xbc def"},
    {"konsole", "Ctrl-Left",       "\x1b[1;5D",      "CtrlLeft",     0,   "abc Xef"},
    // GNU screen and tmux: the VT220 Home and End, the rest as the terminal outside sends it.
    {"screen", "Home",             "\x1b[1~",        "Home",         0,   "Xbc def"},
    {"screen", "End",              "\x1b[4~",        "End",          0,   "abc defX"},
    {"screen", "F1",               "\x1bOP",         "FunctionKey",  0,   "abc dXf"},
    {"screen", "Right",            "\x1bOC",         "Right",        0,   "abc deX"},
    {"screen", "Ctrl-Left",        "\x1b[1;5D",      "CtrlLeft",     0,   "abc Xef"},
    {"tmux-256color", "Home",      "\x1b[1~",        "Home",         0,   "Xbc def"},
    {"tmux-256color", "End",       "\x1b[4~",        "End",          0,   "abc defX"},
    {"tmux-256color", "Ctrl-Right", "\x1b[1;5C",     "CtrlRight",    0,   "abc defX"},
    {"tmux-256color", "Shift-F3",  "\x1b[1;2R",      "ModifiedFunctionKey", 0, "abc dXf"},
    {"tmux-256color", "Ctrl-Down", "\x1b[1;5B",      "Unknown",      -1,  "abc dXf"},
};
// clang-format on
