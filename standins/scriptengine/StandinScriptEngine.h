// The stand-in script engine: our own component module of the category "ScriptEngine" with a deliberately
// tiny language, enough to drive the host's script interfaces. One statement a line:
//   # comment                       (also "//")
//   name = expression               a variable of the context
//   name.property = expression      a property of an object
//   expression                      a call, its result dropped
//   return [expression]             ends the script or function with the value
//   function name ... end           a function (no parameters) for timers and calls
// Expressions: integers (decimal, 0x hex, leading -), decimals (1.5), "texts" (no escapes), names
// (variables, published objects, functions as references), object.property, object.method(arguments),
// Class(arguments) for the registered classes, Function(arguments) for host functions and script
// functions, and + or - between integers. Methods and properties that the object does not handle give
// nothing. Syntax errors are reported at compile time, unknown names, members and classes at run time,
// each through the error sink (code 1001 syntax, 1002 unknown name or member, 0 for what the host reports).
// Variants (STANDIN_SCRIPT_VARIANT): 1 the engine, 2 an engine whose initialize fails, 3 a component
// without the engine interface.
#pragma once

#include "core/CmTypes.h"

constexpr uint32 kStandinScriptEngineWords[4] = {0x5D7C0001, 0x3E4F5A6B, 0x8C9D0E1F, 0x20314253};

#define STANDIN_SCRIPT_CATEGORY "ScriptEngine"

enum : int32 { kStandinScriptSyntaxError = 1001, kStandinScriptUnknownName = 1002 };
