// Parallel tasks: one job split into up to 64 workers that run at the same time; executing a task
// waits until every worker has returned (fork and join). Three pools of threads, one per priority,
// stay alive between executes; the calling thread runs the last worker itself.
//
//   void sum_part(t_sysparallel_worker *w) {
//     t_job *job = (t_job *)w->data;
//     ... work on the slice w->id of w->task->workercount ...
//   }
//   t_sysparallel_task *t = sysparallel_task_new(job, (method)sum_part, 0);  // 0: one per processor
//   sysparallel_task_execute(t);
//   object_free(t);
//
// Executes of one priority share that pool's threads: a second execute on a pool that is in use
// (from another thread) is reported and waits until the first has finished; an execute from inside a
// worker of the same pool runs its workers one after another on the calling thread.
#ifndef YOL_EXT_PARALLEL_H
#define YOL_EXT_PARALLEL_H

#include "yol/ext_obj.h"

YOL_BEGIN_C

enum { SYSPARALLEL_MAX_WORKERS = 64 };
enum { SYSPARALLEL_PRIORITY_LOW = 0, SYSPARALLEL_PRIORITY_MEDIUM = 4, SYSPARALLEL_PRIORITY_HIGH = 8 };

typedef struct _sysparallel_worker t_sysparallel_worker;
typedef struct _sysparallel_task t_sysparallel_task;

struct _sysparallel_task {
  t_object ob;
  void *obex;
  void *data;                  // handed to every worker
  method workerproc;           // called as workerproc(t_sysparallel_worker *)
  t_atom_long workercount;     // 1 to 64
  t_sysparallel_worker **workers;  // 64 entries, the first workercount in use
  char priority;               // attribute "priority": 4 medium pool, 8 high pool, else the low pool
  char benchmark;              // attribute "benchmark": nonzero takes begin and end times
  t_atom_long iteration;       // attribute "iteration", not used by the kernel
  double begintime;            // attribute "begintime", ms
  double endtime;              // attribute "endtime", ms
  t_atom_long cancel;          // set by sysparallel_task_cancel, for worker procedures to poll
};

struct _sysparallel_worker {
  t_object ob;
  void *obex;
  void *data;
  method workerproc;
  t_sysparallel_task *task;
  t_atom_long id;              // attribute "id": 0 .. workercount - 1
  double begintime;            // attribute "begintime", ms
  double endtime;              // attribute "endtime", ms
};

t_atom_long sysparallel_processorcount(void);
// Null for a null procedure or without memory; a count below 1 means the processor count, above 64
// means 64.
t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, t_atom_long workercount);
void sysparallel_task_free(t_sysparallel_task *x);  // the class's free function: use object_free
t_yol_err sysparallel_task_execute(t_sysparallel_task *x);
t_yol_err sysparallel_task_cancel(t_sysparallel_task *x);
void sysparallel_task_data(t_sysparallel_task *x, void *data);
void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc);
void sysparallel_task_benchprint(t_sysparallel_task *x);

t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task);
t_yol_err sysparallel_worker_execute(t_sysparallel_worker *x);
void sysparallel_worker_free(t_sysparallel_worker *x);  // does nothing

YOL_END_C

#endif
