// Test-only MPPS SCP on the dcmjs-dimse package under node: a peer that
// shares no code with the program or with DCMTK. It answers N-CREATE and
// N-SET of the Modality Performed Procedure Step SOP class with Success and
// writes one line per request to a log file, in the form the DCMTK-based
// peer writes:
//   N-CREATE <message id> <instance uid> <command elements in data set> <status>
//   N-SET <message id> <instance uid> <command elements in data set> <status>
// With a data set folder, each request's data set is written there as
// "<n>.dcm" (n counting the requests from 1), and the log line only after
// its file is whole.
// Usage: node mpps_peer.js <port> <ae title> <log file> [data set folder]
'use strict';
const fs = require('fs');
const path = require('path');
const dcmjs = require('dcmjs');
const dimse = require('dcmjs-dimse');

const { Server, Scp } = dimse;
const { CEchoResponse, NCreateResponse, NSetResponse } = dimse.responses;
const { Status, PresentationContextResult, TransferSyntax, SopClass, RejectResult, RejectSource, RejectReason } =
  dimse.constants;

const [port, aeTitle, logFile, folder] = process.argv.slice(2);
// Only failures are printed: the test may give the peer no output at all.
dimse.log.setLevel('error');
let requests = 0;

// Elements of the command group (0000,xxxx) that stand in the data set.
function commandElements(dataset) {
  const names = dcmjs.data.DicomMetaDictionary.nameMap;
  return Object.keys(dataset ? dataset.getElements() : {}).filter((k) => {
    const entry = names[k];
    return entry && entry.tag && entry.tag.startsWith('(0000,');
  }).length;
}

function record(what, id, uid, dataset, status, done) {
  const line = `${what} ${id} ${uid} ${commandElements(dataset)} ${status.toString(16).toUpperCase().padStart(4, '0')}\n`;
  const n = ++requests;
  const log = () => {
    fs.appendFileSync(logFile, line);
    done();
  };
  if (!folder || !dataset) return log();
  const file = path.join(folder, `${n}.dcm`);
  dataset.toFile(file + '.part', (error) => {
    if (!error) fs.renameSync(file + '.part', file);
    log();
  });
}

class MppsScp extends Scp {
  associationRequested(association) {
    if (association.getCalledAeTitle() !== aeTitle) {
      this.sendAssociationReject(RejectResult.Permanent, RejectSource.ServiceUser, RejectReason.CalledAeNotRecognized);
      return;
    }
    for (const c of association.getPresentationContexts()) {
      const context = association.getPresentationContext(c.id);
      const syntaxes = context.getTransferSyntaxUids();
      const plain = [TransferSyntax.ExplicitVRLittleEndian, TransferSyntax.ImplicitVRLittleEndian].find((s) =>
        syntaxes.includes(s));
      const served = [SopClass.ModalityPerformedProcedureStep, SopClass.Verification];
      if (!served.includes(context.getAbstractSyntaxUid())) {
        context.setResult(PresentationContextResult.RejectAbstractSyntaxNotSupported);
      } else if (!plain) {
        context.setResult(PresentationContextResult.RejectTransferSyntaxesNotSupported);
      } else {
        context.setResult(PresentationContextResult.Accept, plain);
      }
    }
    this.sendAssociationAccept();
  }

  cEchoRequest(request, callback) {
    const response = CEchoResponse.fromRequest(request);
    response.setStatus(Status.Success);
    callback(response);
  }

  nCreateRequest(request, callback) {
    const response = NCreateResponse.fromRequest(request);
    response.setStatus(Status.Success);
    record('N-CREATE', request.getMessageId(), request.getAffectedSopInstanceUid(), request.getDataset(),
      Status.Success, () => callback(response));
  }

  nSetRequest(request, callback) {
    const response = NSetResponse.fromRequest(request);
    response.setStatus(Status.Success);
    record('N-SET', request.getMessageId(), request.getRequestedSopInstanceUid(), request.getDataset(),
      Status.Success, () => callback(response));
  }

  associationReleaseRequested() {
    this.sendAssociationReleaseResponse();
  }
}

const server = new Server(MppsScp);
server.on('networkError', (e) => process.stderr.write(`mpps peer: ${e}\n`));
server.listen(Number(port));
// The test ends the peer with a signal.
process.on('SIGTERM', () => {
  server.close();
  process.exit(0);
});
