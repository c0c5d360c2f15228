// The busy message pump: keeps the user interface alive (paints, timers, the Abort button of a progress
// dialog) while a long operation holds the main thread, without giving the whole message loop its turn.
// It never waits: with nothing queued it returns at once.
#pragma once

// One turn, run after every progress change, every text set on a progress dialog and when a dialog is
// shown. The idle passes stay suspended during the turn. More than 250 ms after the last dispatch, or
// with a mouse-button message queued, one queued message is dispatched; otherwise, more than 30 ms after
// the last delivery (or when the tick count wrapped), the deferred change signals are delivered and the
// pending paint and timer messages processed; otherwise nothing.
void pumpBusyMessages();
