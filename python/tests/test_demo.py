"""examples/demo.py, the votes demo through the package, prints for each
method the records, the count and the ROC AUC that examples/demo.sh prints
through the command-line tool."""

import re
import subprocess
import sys

from conftest import SOURCE_DIR, needs_tool


def summary(text):
    """The lines both demos print, the AUC to four decimals, in order."""
    kept = []
    for line in text.splitlines():
        line = line.strip()
        if line.startswith(("flagged records", "flagged in the outlier class")):
            kept.append(line)
        elif line.startswith("ROC AUC of the scores:"):
            kept.append(re.match(r"ROC AUC of the scores: [0-9.]+", line).group(0))
    return kept


def test_the_python_demo_prints_what_the_tools_demo_prints():
    tool = needs_tool()
    python = subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "demo.py")],
                            capture_output=True, text=True, check=True)
    shell = subprocess.run([str(SOURCE_DIR / "examples" / "demo.sh"), tool,
                            str(SOURCE_DIR / "data" / "votes.csv")],
                           capture_output=True, text=True, check=True)
    ours = summary(python.stdout)
    assert len(ours) == 13  # five methods, three of them scored
    assert "flagged in the outlier class: 14 of 20" in ours
    assert ours == summary(shell.stdout)
