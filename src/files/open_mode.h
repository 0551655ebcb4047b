// The modes a channel opens its file in, apart from the channels themselves, so that what
// depends only on the mode (the error tables) needs nothing else of the channels.
#pragma once

// How a channel uses its file: text read from the start; text that replaces the contents; text
// added behind them; fixed-length records read by number.
enum class OpenMode { Read, Write, Append, Record };
