// The korvath-outliers command line: one subcommand per method (fpof, otey,
// avf, greedy, local-search, comprex) over a CSV table of categories,
// evaluate (cli/evaluate_command.h), which measures them all against a label,
// and supports (cli/supports_command.h), what each minimum support gives.
//
//   korvath-outliers METHOD -k K [--min-support F | --max-itemsets N]
//       [--label COLUMN [--outlier-class VALUE]] [--output FILE] [--sort]
//       [--plot FILE.png|.svg] [--write-matrix FILE] [--log] [--quiet]
//       [--threads N] [INPUT.csv | -]
//
// Standard output carries the result CSV only (unless --output names a
// file); everything else goes to standard error. Returns the exit status: 0
// on success, 2 on any failure, after one line "korvath-outliers: ..." on
// standard error; nothing is written to --output, --write-matrix or --plot
// then.
#pragma once

int RunOutliersTool(int argc, char** argv);
