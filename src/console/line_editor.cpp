// The line editor. The entry is shown from the place where the cursor stood when editing began
// and runs on over row ends like any text; the editor keeps track of which entry index the screen
// cursor stands on and reaches every other index by single steps, so a scroll caused by the
// entry's own wrapping moves the entry and the cursor together and changes nothing here.
#include "console/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/screen_setup.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"

namespace {

// Characters already waiting are placed as one group of at most this many, so that fast typing
// is echoed once per group rather than once per key.
constexpr std::size_t kGroupSize = 16;

constexpr std::uint8_t kBell = 7;
constexpr int kFullRowColumn = kScreenColumns + 1;

enum class EditCommand : std::uint8_t {
  Place,  // the key's byte goes into the entry
  Finish,
  EraseEntry,
  Break,
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  EraseToEnd,
  Backspace,
  Delete,
  Tab,
  ToggleKeyLabels,
  Refuse,
  Nothing,
};

// What a key does to InsertMode before it acts.
enum class ModeChange : std::uint8_t { Keep, Off, Switch };

struct KeyBinding {
  Key key;  // for a character key the byte counts, for a named key only the name
  EditCommand command;
  ModeChange mode;
};

constexpr Key Char(std::uint8_t code) {
  return {KeyName::Char, code};
}
constexpr Key Named(KeyName name) {
  return {name, 0};
}

using C = EditCommand;
using M = ModeChange;

// The editing keys. A character key not listed here is placed into the entry; a named key not
// listed here does nothing at all (F1 to F12 alone, for instance).
// clang-format off
constexpr KeyBinding kKeyTable[] = {
    // key                                  command             InsertMode
    {Char(13),                              C::Finish,          M::Off},     // Enter, Ctrl-M
    {Char(27),                              C::EraseEntry,      M::Off},     // Escape
    {Char(21),                              C::EraseEntry,      M::Off},     // Ctrl-U
    {Char(3),                               C::Break,           M::Off},     // Ctrl-C
    {Named(KeyName::CtrlBreak),             C::Break,           M::Off},
    {Named(KeyName::Left),                  C::Left,            M::Off},
    {Char(29),                              C::Left,            M::Off},     // Ctrl-]
    {Named(KeyName::Right),                 C::Right,           M::Off},
    {Char(28),                              C::Right,           M::Off},     // Ctrl-Backslash
    {Named(KeyName::CtrlLeft),              C::WordLeft,        M::Off},
    {Char(2),                               C::WordLeft,        M::Off},     // Ctrl-B
    {Named(KeyName::CtrlRight),             C::WordRight,       M::Off},
    {Char(6),                               C::WordRight,       M::Off},     // Ctrl-F
    {Named(KeyName::Home),                  C::Home,            M::Off},
    {Char(11),                              C::Home,            M::Off},     // Ctrl-K
    {Named(KeyName::End),                   C::End,             M::Off},
    {Char(14),                              C::End,             M::Off},     // Ctrl-N
    {Named(KeyName::CtrlEnd),               C::EraseToEnd,      M::Off},
    {Char(5),                               C::EraseToEnd,      M::Off},     // Ctrl-E
    {Char(10),                              C::Nothing,         M::Off},     // Ctrl-Enter, Ctrl-J
    {Char(8),                               C::Backspace,       M::Keep},    // Backspace, Ctrl-H
    {Named(KeyName::Delete),                C::Delete,          M::Keep},
    {Char(9),                               C::Tab,             M::Keep},    // Tab, Ctrl-I
    {Named(KeyName::Insert),                C::Nothing,         M::Switch},
    {Char(18),                              C::Nothing,         M::Switch},  // Ctrl-R
    {Char(20),                              C::ToggleKeyLabels, M::Keep},    // Ctrl-T
    {Named(KeyName::Up),                    C::Refuse,          M::Keep},
    {Named(KeyName::Down),                  C::Refuse,          M::Keep},
    {Named(KeyName::PageUp),                C::Refuse,          M::Keep},
    {Named(KeyName::PageDown),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlHome),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPageUp),            C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPageDown),          C::Refuse,          M::Keep},
    {Named(KeyName::ShiftTab),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPrintScreen),       C::Refuse,          M::Keep},
    {Named(KeyName::AltKey),                C::Refuse,          M::Keep},
    {Named(KeyName::ModifiedFunctionKey),   C::Refuse,          M::Keep},
    {Named(KeyName::Ctrl2),                 C::Refuse,          M::Keep},
    {Char(7),                               C::Refuse,          M::Keep},    // Ctrl-G
    {Char(12),                              C::Refuse,          M::Keep},    // Ctrl-L
    {Char(30),                              C::Refuse,          M::Keep},    // Ctrl-^
    {Char(31),                              C::Refuse,          M::Keep},    // Ctrl-_
    // Byte 0 reaches the editor only from redirected input, where it stands for no key.
    {Char(0),                               C::Nothing,         M::Keep},
};
// clang-format on

KeyBinding BindingFor(const Key& key) {
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.key.name == key.name &&
        (key.name != KeyName::Char || binding.key.code == key.code)) {
      return binding;
    }
  }
  if (key.name == KeyName::Char) return {key, C::Place, M::Keep};
  return {key, C::Nothing, M::Keep};
}

// A key that is dropped as if it had not been pressed: it does not even end a group.
bool IsIgnored(const KeyBinding& binding) {
  return binding.command == C::Nothing && binding.mode == M::Keep;
}

struct LineEditor {
  TextScreen& screen;
  Keyboard& keyboard;
  EntryLine entry;
  std::size_t shownAt = 0;  // the entry index the screen cursor stands on
  // With standard output redirected there is no screen to edit on: the entry goes out once, as
  // it stands when editing ends.
  bool echo = true;
};

// One cell right; from column 80 to the full-row column 81, which is the next row's first cell.
void StepRight(TextScreen& screen) {
  if (screen.column < kFullRowColumn) {
    ++screen.column;
  } else if (screen.row < kScreenRows) {
    ++screen.row;
    screen.column = 2;
  }
}

// One cell left; from column 1 to column 80 of the row above.
void StepLeft(TextScreen& screen) {
  if (screen.column > 1) {
    --screen.column;
  } else if (screen.row > 1) {
    --screen.row;
    screen.column = kScreenColumns;
  }
}

void StepTo(LineEditor& editor, std::size_t index) {
  for (; editor.shownAt < index; ++editor.shownAt) StepRight(editor.screen);
  for (; editor.shownAt > index; --editor.shownAt) StepLeft(editor.screen);
}

// The cursor must show on a real cell: on a full row, the byte at the cursor index (a blank at
// the end of the entry) is written again so that the row wraps, and the cursor steps back on it.
void PlaceCursor(LineEditor& editor) {
  if (!editor.echo) return;
  const EntryLine& entry = editor.entry;
  StepTo(editor, entry.cursor);
  if (editor.screen.column != kFullRowColumn) return;
  char code = entry.cursor < entry.bytes.size() ? entry.bytes[entry.cursor] : ' ';
  WriteCharacter(editor.screen, static_cast<std::uint8_t>(code));
  StepLeft(editor.screen);
}

// Shows the entry again from index `from` on, blanks what an entry of `oldLength` bytes covered
// beyond the new end, and puts the cursor back on the cursor index.
void Rewrite(LineEditor& editor, std::size_t from, std::size_t oldLength) {
  if (!editor.echo) return;
  const std::string& bytes = editor.entry.bytes;
  StepTo(editor, from);
  WriteChars(editor.screen, bytes.substr(from));
  editor.shownAt = bytes.size();
  if (oldLength > bytes.size()) {
    WriteChars(editor.screen, std::string(oldLength - bytes.size(), ' '));
    editor.shownAt = oldLength;
  }
  PlaceCursor(editor);
}

void RingBell(LineEditor& editor) {
  WriteCharacter(editor.screen, kBell);
}

// Places `group` at the cursor as typed characters, or refuses all of it with the bell when the
// entry would grow past its limit.
void PlaceCharacters(LineEditor& editor, const std::string& group) {
  EntryLine& entry = editor.entry;
  std::size_t oldLength = entry.bytes.size();
  std::size_t newLength = entry.insertMode ? oldLength + group.size()
                                           : std::max(oldLength, entry.cursor + group.size());
  if (newLength > kMaxEntryLength) {
    RingBell(editor);
    return;
  }
  if (entry.insertMode) {
    entry.bytes.insert(entry.cursor, group);
  } else {
    entry.bytes.replace(entry.cursor, group.size(), group);
  }
  std::size_t from = entry.cursor;
  entry.cursor += group.size();
  Rewrite(editor, from, oldLength);
}

// Takes the characters already waiting into `group`, up to a full group. Returns the first
// waiting key that is not a character (already taken from the queue), if one ended the group.
std::optional<Key> GatherCharacters(LineEditor& editor, std::string& group) {
  while (group.size() < kGroupSize && KeyWaiting(editor.screen, editor.keyboard)) {
    std::optional<Key> key = TakeKey(editor.screen, editor.keyboard);
    if (!key) break;
    KeyBinding binding = BindingFor(*key);
    if (IsIgnored(binding)) continue;
    if (binding.command != C::Place) return key;
    group += static_cast<char>(key->code);
  }
  return std::nullopt;
}

bool IsWordByte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

std::size_t WordStartBefore(const std::string& bytes, std::size_t index) {
  while (index > 0 && !IsWordByte(bytes[index - 1])) --index;
  while (index > 0 && IsWordByte(bytes[index - 1])) --index;
  return index;
}

std::size_t NextWordStart(const std::string& bytes, std::size_t index) {
  while (index < bytes.size() && IsWordByte(bytes[index])) ++index;
  while (index < bytes.size() && !IsWordByte(bytes[index])) ++index;
  return index;
}

// Removes `count` bytes at `at` and leaves the cursor at `cursor`.
void RemoveBytes(LineEditor& editor, std::size_t at, std::size_t count, std::size_t cursor) {
  EntryLine& entry = editor.entry;
  std::size_t oldLength = entry.bytes.size();
  entry.bytes.erase(at, count);
  entry.cursor = cursor;
  Rewrite(editor, at, oldLength);
}

void MoveTo(LineEditor& editor, std::size_t index) {
  editor.entry.cursor = index;
  PlaceCursor(editor);
}

void Backspace(LineEditor& editor) {
  const EntryLine& entry = editor.entry;
  if (entry.cursor > 0) {
    RemoveBytes(editor, entry.cursor - 1, 1, entry.cursor - 1);
  } else if (!entry.bytes.empty()) {
    RemoveBytes(editor, 0, 1, 0);  // at the start it takes the character under the cursor
  }
}

void RunCommand(LineEditor& editor, EditCommand command) {
  const EntryLine& entry = editor.entry;
  std::size_t length = entry.bytes.size();
  switch (command) {
    case C::EraseEntry:
      RemoveBytes(editor, 0, length, 0);
      break;
    case C::Left:
      if (entry.cursor > 0) MoveTo(editor, entry.cursor - 1);
      break;
    case C::Right:
      if (entry.cursor < length) {
        MoveTo(editor, entry.cursor + 1);
      } else {
        PlaceCharacters(editor, " ");
      }
      break;
    case C::WordLeft:
      MoveTo(editor, WordStartBefore(entry.bytes, entry.cursor));
      break;
    case C::WordRight:
      MoveTo(editor, NextWordStart(entry.bytes, entry.cursor));
      break;
    case C::Home:
      MoveTo(editor, 0);
      break;
    case C::End:
      MoveTo(editor, length);
      break;
    case C::EraseToEnd:
      RemoveBytes(editor, entry.cursor, length - entry.cursor, entry.cursor);
      break;
    case C::Backspace:
      Backspace(editor);
      break;
    case C::Delete:
      if (entry.cursor < length) RemoveBytes(editor, entry.cursor, 1, entry.cursor);
      break;
    case C::Tab:
      PlaceCharacters(editor, std::string(kTabWidth - entry.cursor % kTabWidth, ' '));
      break;
    case C::ToggleKeyLabels:
      ToggleKeyLabelRow(editor.screen);
      break;
    case C::Refuse:
      RingBell(editor);
      break;
    case C::Place:
    case C::Finish:
    case C::Break:
    case C::Nothing:
      break;
  }
}

void ChangeMode(EntryLine& entry, ModeChange change) {
  if (change == M::Off) entry.insertMode = false;
  if (change == M::Switch) entry.insertMode = !entry.insertMode;
}

// The visible cursor shows only while the editor waits, in the shape of the insert mode.
std::optional<Key> WaitForKey(LineEditor& editor) {
  editor.screen.cursorShown = editor.echo;
  editor.screen.blockCursor = editor.echo && editor.entry.insertMode;
  std::optional<Key> key = TakeKey(editor.screen, editor.keyboard);
  editor.screen.cursorShown = false;
  editor.screen.blockCursor = false;
  return key;
}

// The cursor goes behind the last byte of the entry, where whatever ends the run is written.
void ShowEnd(LineEditor& editor) {
  if (editor.echo) {
    MoveTo(editor, editor.entry.bytes.size());
  } else {
    WriteChars(editor.screen, editor.entry.bytes);
  }
}

// Enter takes the whole entry, but the screen cursor returns to where it stood, so the line end
// that follows starts there.
void Finish(LineEditor& editor) {
  std::size_t at = editor.entry.cursor;
  ShowEnd(editor);
  if (editor.echo) StepTo(editor, at);
}

}  // namespace

std::string RunLineEditor(TextScreen& screen, Keyboard& keyboard) {
  LineEditor editor{screen, keyboard, EntryLine{}, 0, !screen.outputRedirected};
  PlaceCursor(editor);
  std::optional<Key> taken;  // a key that ended a group and is still to be done
  for (;;) {
    std::optional<Key> key = taken ? taken : WaitForKey(editor);
    taken.reset();
    if (!key) {
      ShowEnd(editor);
      RaiseError(kInputPastEndOfFile);
    }
    KeyBinding binding = BindingFor(*key);
    if (binding.command == C::Place) {
      std::string group(1, static_cast<char>(key->code));
      taken = GatherCharacters(editor, group);
      PlaceCharacters(editor, group);
      continue;
    }
    ChangeMode(editor.entry, binding.mode);
    if (binding.command == C::Finish) {
      Finish(editor);
      return editor.entry.bytes;
    }
    if (binding.command == C::Break) {
      ShowEnd(editor);
      BreakStop();
    }
    RunCommand(editor, binding.command);
  }
}
