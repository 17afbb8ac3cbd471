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
void Startup();
void InitPluginEntrypoints();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();
void finalize();
rt::Object* CallFunctionWithExceptionHandling(void* func, void* arg);
void UnhandledException(rt::Object* exception);
