#pragma once
// The background-task manager's worker as the patient side runs it: started
// with the program, with the state listener the Task Management button
// follows, and stopped with it. Kept apart from the patient application's
// own code, whose archive check has a thread queue of the same name.
class HTaskMngStateNotify;

// The manager takes the listener over.
void StartPatientTaskWorker(HTaskMngStateNotify* listener);
// Ends the worker after the job it runs (queued ones are not started) and
// deletes the manager with its listener; a job that will not stop is left
// running in it and the exit goes on.
void StopPatientTaskWorker();
