// DOS file names: the rules by which a name given to a channel becomes the one full, upper-case
// name of the file it opens. Two names denote the same file exactly when they resolve alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error_stop.h"

// The drive of every name that carries no drive letter.
inline constexpr char kCurrentDrive = 'C';

// The longest full name a file can have, drive and separators included.
inline constexpr std::size_t kLongestResolvedName = 129;

// Gives the full name of `name`: the drive letter and a colon, then from the root of the drive
// each directory and the file, upper-cased, cut to eight-plus-three and each led by "\" ("C:\"
// alone for a root). Every separator stays, as "\", doubled and closing ones too. A relative name
// starts at the current directory, the root on every drive; "." components go, ".." removes the
// component before it. Fails with 52 for an empty name; 68
// for a device name (KYBD:, SCRN:, CONS:, COM1:, COM2:, LPT1:, LPT2:, LPT3:, PIPE:) and for a
// relative name on a drive that does not exist; 64 for a control character, a double quote, one
// of +,:;<=>[]|, a wildcard, a second dot in a component, a ".." above the root, any other
// component beginning with a dot, or a full name longer than 129 characters; the error carries
// `site`.
std::string ResolveFileName(const std::string& name, CallSite site = CallSite::current());

// The component that `name` (one name of PC bytes, no separators) becomes under the same rules,
// or nothing when it breaks them. Used to see which host entries a component can reach.
std::optional<std::string> CanonicalComponent(std::string_view name);
