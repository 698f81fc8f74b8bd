#pragma once
// A modal notice for the person at the screen. Headless runs only log it.
#include <functional>
#include <string>

namespace engine {

// Logs "MessageBox: TITLE: TEXT", traces it, then hands it to the handler if one is set, else
// shows an SDL message box when a real display is up. Blocks until dismissed on a desktop.
void messageBox(const std::string& text, const std::string& title);

// Intercepts every message box (hosts with their own dialogs, tests); nullptr restores SDL's.
void setMessageBoxHandler(std::function<void(const std::string& text, const std::string& title)> handler);

}  // namespace engine
