// The road from the process entry point to its exit status.
#pragma once

#include "runtime/core/class.h"

// The plug-in entry-point table, filled once at start-up.
inline constexpr int32_t kPluginEntrypointCount = 71;
extern rt::Code* plugin_entrypoints;
extern const char* const kPluginDeclarations[kPluginEntrypointCount];

// Rows the program calls.
inline constexpr int kImageWellImageSetRow = 69;
inline constexpr int kEncodeBase64Row = 70;

// The body of the process's main routine: its result is the exit status.
int RunProcess();

void initialize();
void Main();
// The first half of Main: hands the runtime the program's exception routine, through which it
// runs every handler, then runs the framework's initialisation with the start-up callback,
// which opens the main window. Whatever starts the window this way gets a handler's error
// reported exactly as the program does.
void StartFramework();
void Startup();
void InitPluginEntrypoints();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();
void finalize();
rt::Object* CallFunctionWithExceptionHandling(void* func, void* arg);
void UnhandledException(rt::Object* exception);
