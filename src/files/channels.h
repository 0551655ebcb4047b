// File channels: every file is reached through a channel numbered 1 to 255.
#pragma once

// How a channel uses its file: text read from the start; text that replaces the contents; text
// added behind them; fixed-length records read by number.
enum class OpenMode { Read, Write, Append, Record };
