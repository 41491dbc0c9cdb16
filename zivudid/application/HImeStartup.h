#pragma once
// Start-up of the text input: the input method manager (object 5) with the dictionary images
// handed to their engines and to the edit texts' word finder, and the first
// input language.
class HObject;

// Under the architecture object, once the configuration is loaded.
void StartInputMethods(HObject* architecture);
// Once the locale store exists: the input follows the system language.
void SetInputLanguageFromLocale(HObject* sender);
