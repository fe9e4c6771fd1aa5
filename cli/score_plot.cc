/*
 * Turns a run's scores into a gnuplot script with the data inline, and has gnuplot draw it into
 * the caller's open file. ScorePlotScript only builds text: it ranks the records through
 * OutlyingOrder and writes terminal, labels and axes before the data block, which the final plot
 * command reads. RunGnuplot feeds such a script to the child process and turns a bad outcome into
 * a ToolError that begins with the plot's path.
 */
#include "cli/score_plot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/outlying_order.h"
#include "cli/tool_error.h"
#include "platform/child_program.h"

extern char** environ;

namespace {

// A gnuplot string: single quotes, a quote doubled; no line breaks.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "''";
    } else {
      // A raw line break would end the gnuplot command in the middle of the string.
      quoted += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
  }
  return quoted + "'";
}

std::string Number(double value) {
  if (!std::isfinite(value)) return "NaN";  // not drawn
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test has to come first: for a shorter text the subtraction would wrap around and
  // compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}


}  // namespace

PlotFormat PlotFormatOf(const std::string& path) {
  const std::string lower = LowerCase(path);
  if (EndsWith(lower, ".png")) return PlotFormat::kPng;
  if (EndsWith(lower, ".svg")) return PlotFormat::kSvg;
  throw ToolError("--plot " + path + ": expected a file name ending in .png or .svg");
}

std::string ScorePlotScript(const DetectionResult& result, const ScorePlot& plot,
                            PlotFormat format) {
  const bool higher = result.direction == ScoreDirection::kHigherIsOutlying;
  const std::string size = std::to_string(kPlotWidth) + "," + std::to_string(kPlotHeight);
  // reset: whatever a user's ~/.gnuplot set does not reach the picture.
  std::string script = "reset\n";
  script += format == PlotFormat::kPng
                           ? "set terminal pngcairo size " + size + " font 'Sans,10'\n"
                           : "set terminal svg size " + size + " fixed font 'Sans,10'\n";
  // "set output" without a name selects standard output, which is where the image is collected.
  // The missing-data mark has to match the text Number gives for a score that is not finite.
  script += "set output\nset encoding utf8\nset datafile missing 'NaN'\n";
  script += "set title " +
            Quoted(plot.method + " scores of " + plot.source + ", from the most outlying (" +
                   (higher ? "higher" : "lower") + " is more outlying)") +
            " noenhanced\n";
  script += "set xlabel 'records, from the most outlying'\n";
  script += "set ylabel " + Quoted(plot.method + " score") + " noenhanced\n";
  script += "set key noenhanced " + std::string(higher ? "top right" : "bottom right") + "\n";
  script += "set grid ytics lc rgb '#dddddd'\n";
  // Half a rank further puts the line between the last flagged record and the next: k = 20 draws
  // it at 20.5.
  const double cut = static_cast<double>(plot.k) + 0.5;
  script += "set arrow from " + Number(cut) + ", graph 0 to " + Number(cut) +
            ", graph 1 nohead dt 2 lw 1.5 lc rgb '#cc3311'\n";
  script += "set label " + Quoted("k = " + std::to_string(plot.k)) + " at " + Number(cut) +
            ", graph 0.94 offset 0.6, 0 tc rgb '#cc3311'\n";
  const size_t n = result.scores.size();
  script += "set xrange [0.5:" + Number(static_cast<double>(n) + 0.5) + "]\n";

  // Rank, score, 1 for a record of the outlier class.
  script += "$scores << EOD\n";
  const std::vector<size_t> order = OutlyingOrder(result);
  // An inClass of another length than the scores, such as the empty one, counts as no label: the
  // third column is then 0 throughout and the second curve is left out.
  const bool labelled = plot.inClass.size() == n;
  for (size_t rank = 0; rank < n; ++rank) {
    const size_t i = order[rank];
    script += std::to_string(rank + 1) + " " + Number(result.scores[i]) + " " +
              (labelled && plot.inClass[i] ? "1" : "0") + "\n";
  }
  script += "EOD\n";
  script += "plot $scores using 1:2 with lines lw 1.5 lc rgb '#4477aa' title 'all records'";
  if (labelled) {
    // Records outside the class become NaN, which gnuplot does not draw, so both curves can share
    // one data block and its ranks.
    script += ", \\\n     $scores using 1:($3 == 1 ? $2 : NaN) with points pt 7 ps 0.6 "
              "lc rgb '#ee6677' title " + Quoted(plot.outlierClass);
  }
  script += "\n";
  return script;
}

void RunGnuplot(const std::string& script, std::FILE* image, const std::string& path) {
  // Bytes still buffered in the FILE must reach the descriptor before gnuplot writes there;
  // flushed later, they would land behind the picture.
  if (std::fflush(image) != 0) throw ToolError("--plot " + path + ": cannot write");
  const int imageFd = fileno(image);
  const ChildOutcome run = RunChildProgram("gnuplot", script, image);
  if (run.kind == ChildOutcome::Kind::kNotFound) {
    throw ToolError("--plot " + path +
                    ": gnuplot was not found on the PATH; install it (Debian: gnuplot-nox)");
  }
  if (run.kind == ChildOutcome::Kind::kNotStarted) {
    throw ToolError("--plot " + path + ": cannot start gnuplot: " + std::strerror(run.error));
  }
  // `status` holds the exit status after a normal exit and the signal number otherwise, so the
  // kind decides how it is worded.
  if (run.kind != ChildOutcome::Kind::kExited || run.status != 0) {
    const std::string how = run.kind == ChildOutcome::Kind::kExited
                                ? "exit status " + std::to_string(run.status)
                                : "stopped by signal " + std::to_string(run.status);
    throw ToolError("--plot " + path + ": gnuplot failed (" + how +
                    "; its messages, if any, are above)");
  }
  struct stat written;
  // An exit status of 0 does not prove that a picture was drawn, so an empty file is an error too.
  // Only regular files are tested: a device or a FIFO may report size 0 after a good write.
  if (fstat(imageFd, &written) == 0 && S_ISREG(written.st_mode) && written.st_size == 0) {
    throw ToolError("--plot " + path + ": gnuplot wrote no image");
  }
}
