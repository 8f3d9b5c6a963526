// parabrig's entry: the command line, the hidden window, the message loop
// with the client window's watch, and the exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Most arguments the command line is split into.
constexpr int parabrig_MAX_ARGUMENTOS = 3;
// Longest service name: what a board service entry holds.
constexpr std::size_t parabrig_MAX_NOMBRE_SERVICIO = 63;

// Splits `linea` in place: outside quotes blanks separate arguments (runs of
// blanks give no empty ones); a double quote opens an argument that ends at
// the next double quote, blanks included, quotes dropped. Stops after three
// arguments. Answers how many were found; `args` points into `linea`.
int parabrig_divide_linea(char* linea, char* args[parabrig_MAX_ARGUMENTOS]);

// The client window handle of the third argument: its unsigned decimal
// value, 0 when it holds anything but digits or is missing.
std::uint32_t parabrig_lee_hwnd(const char* arg);

// The command line a program started with an argument vector would have
// received as one string: the arguments after the program name, blank
// separated, each holding a blank (or empty) enclosed in double quotes.
std::string parabrig_une_argumentos(const std::vector<std::string>& args);

// The whole program after the command line was received as one text (the
// Windows entry); answers the exit code.
int parabrig_main(const std::string& linea_comandos);

// The same with the arguments already split (at most the first three are
// read); `linea_comandos` is the line the message boxes show as caption.
int parabrig_ejecuta(const std::vector<std::string>& argumentos, const std::string& linea_comandos);
