// The line editor: the keys' commands on the entry, and the loop that takes the keys.
#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/line_editor_echo.h"
#include "console/line_editor_keys.h"
#include "console/screen_setup.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"

namespace {

// Characters already waiting are placed as one group of at most this many, so that fast typing
// is echoed once per group rather than once per key.
constexpr std::size_t kGroupSize = 16;

using C = EditCommand;
using M = ModeChange;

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
  RewriteEntry(editor, from, oldLength);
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
  RewriteEntry(editor, at, oldLength);
}

void MoveTo(LineEditor& editor, std::size_t index) {
  editor.entry.cursor = index;
  PlaceEntryCursor(editor);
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
  if (editor.echo) StepCursorTo(editor, at);
}

}  // namespace

std::string RunLineEditor(TextScreen& screen, Keyboard& keyboard) {
  LineEditor editor{screen, keyboard, EntryLine{}, 0, !screen.outputRedirected};
  PlaceEntryCursor(editor);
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
