// The anchor of the application shell's start-up registrations: the application object's constructor
// refers to it, so that every registration object of the shell is part of the program.
#pragma once

// True.
bool appRegistrationsLinked();
